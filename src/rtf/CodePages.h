#pragma once

#include <QStringDecoder>

#include <memory>
#include <unordered_map>

namespace rtf {

// The Windows code page a font's \fcharset selects; 0 when the charset names none (the
// document's code page applies then).
int codePageForCharset(int charset);

// Decoders for the code pages a document names, made once per code page. A code page that Qt
// cannot decode falls back to windows-1252, so reading never stops on an unknown \ansicpg.
class CodePages
{
public:
    // Decodes bytes of one code page, starting from a clean state each time: callers hand over
    // every byte of a character together.
    QString decode(int codePage, QByteArrayView bytes);

private:
    QStringDecoder& decoderFor(int codePage);

    std::unordered_map<int, std::unique_ptr<QStringDecoder>> decoders;
};

} // namespace rtf
