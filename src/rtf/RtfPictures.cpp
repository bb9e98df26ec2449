/*
 * Collects one picture at a time while its group is read and turns it into an entry of the
 * document's images. Keyword handlers fill in kind, sizes and hex text, then closePicture asks the
 * parser to insert the result, which calls place. A picture that cannot be placed is handed to the
 * kept-group code, and the shape flags decide whether a fallback picture is read, skipped or kept.
 */
#include "RtfPictures.h"

#include "RtfHex.h"
#include "RtfKeptCapture.h"
#include "RtfKeywords.h"
#include "RtfParser.h"
#include "RtfUnits.h"

#include <QCryptographicHash>

#include <algorithm>

namespace rtf {

void Pictures::setSize(Size which, int value)
{
    switch (which) {
    case Size::Width:
        picture.width = value;
        break;
    case Size::Height:
        picture.height = value;
        break;
    case Size::GoalWidth:
        picture.goalWidth = value;
        break;
    case Size::GoalHeight:
        picture.goalHeight = value;
        break;
    case Size::ScaleX:
        picture.scaleX = value;
        break;
    case Size::ScaleY:
        picture.scaleY = value;
        break;
    }
}

int Pictures::place(model::Document& doc)
{
    const Picture& pict = picture;
    if (pict.kind != Kind::Png && pict.kind != Kind::Jpeg)
        return -1;
    const QByteArray data = pict.binary.isEmpty() ? fromHexLenient(pict.hex) : pict.binary;
    int index = -1;
    // The raw bytes are the key, so a repeated picture is not decoded again.
    if (const auto it = imageIds.find(data); it != imageIds.end()) {
        index = it->second;
    } else {
        QImage image;
        // The declared format is tried first, then Qt detects it from the content, so a JPEG
        // labelled as PNG still loads.
        if (!image.loadFromData(data, pict.kind == Kind::Png ? "PNG" : "JPG") &&
            !image.loadFromData(data))
            return -1;
        model::Image img;
        img.image = image;
        img.data = data;
        img.name =
            QStringLiteral("rtfimage:") +
            QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
        index = int(doc.images.size());
        doc.images.push_back(img);
        imageIds.emplace(data, index);
    }
    const QImage& image = doc.images[size_t(index)].image;
    // Scales are percentages: zero or less counts as 100, and 10000 is the cap. A goal of 1440
    // twips is 96 pixels, and at scale 50 it becomes 48.
    const double sx = pict.scaleX > 0 ? std::min(pict.scaleX, 10000) / 100.0 : 1.0;
    const double sy = pict.scaleY > 0 ? std::min(pict.scaleY, 10000) / 100.0 : 1.0;
    double w = pict.goalWidth > 0 ? pixelsFromTwips(pict.goalWidth) : image.width();
    double h = pict.goalHeight > 0 ? pixelsFromTwips(pict.goalHeight) : image.height();
    // Copied before the push_back, which may move the entries that the image reference points
    // into.
    model::Image placed = doc.images[size_t(index)];
    placed.width = w * sx;
    placed.height = h * sy;
    doc.images.push_back(placed);
    shapeHadImage = true;
    return int(doc.images.size()) - 1;
}

namespace pictureWords {

void picture(Parser& p, const Word&)
{
    GroupState& s = p.state.top();
    s.dest = s.dest == Dest::Body ? Dest::Pict : Dest::Skip;
    p.pictures.begin();
}

void shapePicture(Parser& p, const Word&)
{
    p.pictures.beginShapePicture(p.state.top().start);
}

void fallbackPicture(Parser& p, const Word&)
{
    // With neither flag set, the fallback is read as an ordinary group.
    if (p.pictures.shapeHadImage) {
        p.state.top().dest = Dest::Skip;
    } else if (p.pictures.shapeKept) {
        p.pictures.shapeKept = false;
        keptWords::open(p, Word{0, false, int(KeptDestination::Other)});
    }
}

void kind(Parser& p, const Word& w)
{
    p.pictures.setKind(Pictures::Kind(w.arg));
}

void size(Parser& p, const Word& w)
{
    p.pictures.setSize(Pictures::Size(w.arg), w.param);
}

void hexText(Parser& p, QByteArrayView bytes)
{
    p.pictures.appendHex(bytes);
}

void closePicture(Parser& p, GroupState& closed)
{
    // A \pict inside a \pict belongs to the outer one.
    if (!p.state.empty() && p.state.top().dest == Dest::Pict)
        return;
    // The picture's group is already popped, so the top state is the group around it.
    if (!p.state.empty() && p.state.top().dest == Dest::Body && !p.insertImage())
        keptWords::unshownPicture(p, closed);
    p.pictures.begin();
}

} // namespace pictureWords

} // namespace rtf
