#pragma once
// The keyboard modifiers held during a mouse manoeuvre. The windows fill it
// from their own event; the renderers only read which keys are down.
struct TShiftState {
    bool shift = false;
    bool ctrl = false;
};
