/*
 * Sets one dimension from twips and keeps the other. A negative value throws before the widget is
 * resized, so its geometry stays unchanged.
 */
#include "WebBrowser.h"

#include "controls/ControlError.h"
#include "controls/Twips.h"

namespace {
void refuseNegative(double twips)
{
    if (twips < 0)
        throw ControlError(ControlError::InvalidValue, QStringLiteral("Invalid property value"));
}
} // namespace

void WebBrowser::setWidth(double twips)
{
    refuseNegative(twips);
    resize(twips::toPixelsX(twips), height());
}

void WebBrowser::setHeight(double twips)
{
    refuseNegative(twips);
    resize(width(), twips::toPixelsY(twips));
}
