/*
 * Turns a font's charset number into a code page and bytes of a code page into text. Charset 204,
 * for example, gives 1251, which decodes through the decoder named windows-1251. Decoders are
 * built on first use and kept in the CodePages object that decode() is called on.
 */
#include "CodePages.h"

namespace rtf {

int codePageForCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return 1252; // Symbol: the bytes are shown as they are, in the symbol font
    case 77:
        return 10000;
    case 78:
        return 10001;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

namespace {
// An empty name means that no decoder is known for the number, 0 included; decoderFor then picks
// the fallback.
QByteArray decoderName(int codePage)
{
    switch (codePage) {
    case 932:
    case 10001: // Mac Japanese: Qt has no decoder; its kana and kanji are Shift-JIS
        return "windows-31j";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 10000:
        return "macintosh";
    case 10006:
        return "x-mac-greek";
    case 10007:
        return "x-mac-cyrillic";
    case 10029:
        return "x-mac-ce";
    case 65001:
        return "UTF-8";
    case 437:
    case 850:
    case 852:
    case 855:
    case 857:
    case 860:
    case 861:
    case 862:
    case 863:
    case 865:
    case 866:
    case 869:
        return "IBM" + QByteArray::number(codePage);
    default:
        if (codePage == 874 || (codePage >= 1250 && codePage <= 1258))
            return "windows-" + QByteArray::number(codePage);
        return {};
    }
}
} // namespace

// The map is keyed by the number asked for, so an unknown code page gets a fallback entry of its
// own and is looked up by name only once. The returned reference outlasts later insertions, as the
// decoder lives on the heap and entries are not erased.
QStringDecoder& CodePages::decoderFor(int codePage)
{
    auto it = decoders.find(codePage);
    if (it != decoders.end())
        return *it->second;
    const QByteArray name = decoderName(codePage);
    auto decoder = std::make_unique<QStringDecoder>(name.isEmpty() ? "windows-1252" : name.data(),
                                                    QStringDecoder::Flag::Stateless);
    // A known name can still lack a decoder in the Qt build in use.
    if (!decoder->isValid())
        decoder = std::make_unique<QStringDecoder>("windows-1252", QStringDecoder::Flag::Stateless);
    return *decoders.emplace(codePage, std::move(decoder)).first->second;
}

QString CodePages::decode(int codePage, QByteArrayView bytes)
{
    QStringDecoder& decoder = decoderFor(codePage);
    QString text = decoder.decode(bytes);
    // Later calls share this decoder, so any state or error left by these bytes is dropped.
    decoder.resetState();
    return text;
}

} // namespace rtf
