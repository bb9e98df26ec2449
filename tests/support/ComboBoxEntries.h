#pragma once

#include "browser/ComboBox.h"

#include <QStringList>

namespace testsupport {

// A combo box's list, entry 0 first.
inline QStringList entries(const ComboBox& box)
{
    QStringList list;
    for (int i = 0; i < box.ListCount(); ++i)
        list << box.List(i);
    return list;
}

} // namespace testsupport
