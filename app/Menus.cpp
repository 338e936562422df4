// The main window's View and Background menus and File > Manual.
#include <QAction>

#include "app/FGammaPicker.h"
#include "app/FManQuelvarin.h"
#include "app/FQuelvarin.h"
#include "app/FSupplWindow.h"
#include "geometry/FMapR3R6.h"
#include "render/FDrawParamSurf.h"
#include "render/FRenderImplicitSurfaceWithThreads.h"
#include "ui_FQuelvarin.h"

void TQuelvarin::OnManual() {
    Manual->show();
    Manual->raise();
}

// The items say what is wanted; the current view and colour count are the
// starting point, and only what changes is drawn. A focal picture is asked
// of the focal renderer, whose latest request wins; it draws into buffers
// of its own and shows the picture here when it is done, so a choice made
// while it draws never meets its threads. The marks of the radio
// items are the menu's own and are not read here. After a failed reading
// the box and the compiled coordinates are partly those of the text that
// failed: a choice is still kept, but nothing is drawn from them.
void TQuelvarin::OnViewMenu(QAction* sender) {
    if (!alreadyDrawn) return;
    const auto redraw = [this] {
        if (alreadyParsed) DrawScene();
    };
    if (sender == ui->ShowPalette1 || sender == ui->ShowTangentSpace1) {
        QWidget* shown = sender == ui->ShowPalette1 ? static_cast<QWidget*>(GammaPicker.get()) : SupplWindow.get();
        shown->show();
        shown->raise();
        return;
    }
    bool wantVeronese = showVeronese;
    uint8_t wantColors = paramSurfDrawer.numberOfColors;
    if (sender == ui->Veroneseofcurvature1) wantVeronese = true;
    if (sender == ui->FocalLocus1) wantVeronese = false;
    if (sender == ui->Monocolor1) wantColors = 0;
    if (sender == ui->Bicolor1) wantColors = 1;
    if (sender == ui->ResetCameras1) {
        if (showVeronese) paramSurfDrawer.InitializeCameras(panelSide);
        else implicitRenderer.InitializeCubeViewpointAndFocus();
        redraw();
    }
    if (wantColors != paramSurfDrawer.numberOfColors) {
        paramSurfDrawer.numberOfColors = wantColors;
        if (wantVeronese) redraw();
    }
    if (wantVeronese != showVeronese) {
        showVeronese = wantVeronese;
        // A focal picture still on its way must not come over the Veronese.
        if (showVeronese) implicitRenderer.Cancel();
        redraw();
    }
}

// The domain panel shows a picture of the input whenever it has been read,
// at a singular point too, and that picture is recoloured. It is computed
// on the domain picture's own threads and shares nothing with a focal
// picture being drawn, so it is recoloured at once, whatever else runs.
void TQuelvarin::OnBackground(QAction* sender) {
    theMap->backF = sender->property("Tag").toInt() == 0 ? &TMapR3R6::NormOfH : &TMapR3R6::MeanCurvEnergy;
    if (!alreadyParsed) return;
    FillDomainWithFunction();
    RepaintDomainPanel();
}
