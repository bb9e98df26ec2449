#pragma once

#include "RtfModel.h"
#include "RtfReaderState.h"

#include <QByteArray>

#include <cstdint>
#include <unordered_map>

namespace rtf {

class Parser;
struct Word;

// The picture being read (its kind, sizes and data, as hex text or \bin bytes) and the images
// read so far, each decoded once however often the document shows it.
class Pictures
{
public:
    enum class Kind : std::uint8_t { None, Png, Jpeg, Other };
    enum class Size : std::uint8_t { Width, Height, GoalWidth, GoalHeight, ScaleX, ScaleY };

    void begin() { picture = Picture{}; }
    void setKind(Kind kind) { picture.kind = kind; }
    void setSize(Size which, int value);
    void appendHex(QByteArrayView text) { picture.hex.append(text); }
    void appendBinary(QByteArrayView bytes) { picture.binary.append(bytes); }

    // The picture as an image placed at its size: the index of a new entry of doc.images, or -1
    // when it is not a PNG or JPEG picture that decodes.
    int place(model::Document& doc);

    // \shppict and \nonshppict: the second is a fallback for the first.
    void beginShapePicture(qsizetype groupStart)
    {
        shapeHadImage = shapeUnshown = shapeKept = false;
        shapeGroup = groupStart;
    }
    bool shapeHadImage = false;
    qsizetype shapeGroup = -1; // where the \shppict group being read starts
    bool shapeUnshown = false; // its picture cannot be drawn: the group is kept when it closes
    bool shapeKept = false;    // it was kept, so its fallback is kept too, not shown

private:
    struct Picture
    {
        Kind kind = Kind::None;
        int width = 0;
        int height = 0;
        int goalWidth = 0;
        int goalHeight = 0;
        int scaleX = 100;
        int scaleY = 100;
        QByteArray hex;
        QByteArray binary;
    };

    Picture picture;
    std::unordered_map<QByteArray, int> imageIds; // data → the decoded entry of doc.images
};

namespace pictureWords {
void picture(Parser& p, const Word& w);
void shapePicture(Parser& p, const Word& w);
void fallbackPicture(Parser& p, const Word& w);
void kind(Parser& p, const Word& w); // arg: a Pictures::Kind
void size(Parser& p, const Word& w); // arg: a Pictures::Size

void hexText(Parser& p, QByteArrayView bytes);
void closePicture(Parser& p, GroupState& closed);
} // namespace pictureWords

} // namespace rtf
