#pragma once

// The navigator's button as a Qt Test data column: declared once for every test file, which a
// unity build may join into one unit.
#include <QMetaType>

#include "plusitem/ui/NavigatorButton.h"

Q_DECLARE_METATYPE(plusitem::ui::NavigatorButton)
