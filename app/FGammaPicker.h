#pragma once
// The palette window: a tool window whose tabs choose the side being edited,
// with the hue/saturation disk and the lightness box of that side. The
// editing itself (the curve state of both gamuts, the images, the gestures)
// is the GammaEditor it holds; the window passes its mouse events in, shows
// what the editor computed and passes every change on to the picture through
// its owner's callbacks: a new gamut recolours the picture when one exists, a
// new background always. Painting only shows what the last change computed.
// Created by the main window; closing it only hides it. Main thread only.
#include <QWidget>
#include <functional>
#include <memory>

#include "render/GammaEditor.h"

namespace Ui {
class TGammaPicker;
}
class QPainter;

// Where a window of the given frame goes so that it lies inside area; when
// it is larger than the area, its bottom and right edges are kept inside.
QPoint KeptInside(const QRect& frame, const QRect& area);

class TGammaPicker : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<bool()> alreadyDrawn;  // a picture exists
        // Recolours the picture from its colour indices through the current
        // gamuts, without rendering it again, and has it shown.
        std::function<void()> recolourPicture;
    };

    // The window of owner, hidden, with its layout, images, prefilter and
    // domainPalette; it computes no gamut. Throws Exception when a text of
    // the window is missing from the table.
    TGammaPicker(QWidget* owner, Callbacks callbacks);
    ~TGammaPicker() override;

    // Makes gtag the current side and recomputes gamma[gtag][1..511].
    void ComputeGamma(int gtag) { editor.curves.ComputeGamma(gtag); }
    // Makes gtag the current side, ends a drag and brings the window and the
    // side's gamut up to date; with notify, the picture is recoloured too.
    void Initiate(int gtag, bool notify);
    // The picture, when there is one, takes the current gamuts.
    void DispatchGammaChange();
    // The background of the current side becomes that of the other side too,
    // and the picture takes it, whether or not anything is drawn.
    void DispatchBackgroundChange();

    GammaEditor editor;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnShowGPicker();
    void OnChangeGammaTabs(int index);
    void PaintHSBox(QPainter& canvas);
    void PaintLBox(QPainter& canvas);
    // Shows and passes on what a gesture changed.
    void Apply(PaletteChange change);
    void ShowCurve();

    std::unique_ptr<Ui::TGammaPicker> ui;
    Callbacks callbacks_;
};
