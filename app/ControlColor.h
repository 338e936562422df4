#pragma once
// Colours of windows, controls, pens and brushes are platform colour values
// written 0x00BBGGRR, red in the low byte; the windows turn them into the
// toolkit's colours here.
#include <QColor>
#include <cstdint>

inline QColor ControlColor(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
