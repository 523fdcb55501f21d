/*
 * Fills a TGridTarget from the grid editor: the selection is always copied, but the layer index,
 * rows and columns are set only when both a current layer and an engine exist.
 */
#include "studio/app/DesignDialogHost.h"

#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"

TGridTarget GridTargetOf(const TProgramFrm& editor) {
    TGridTarget target;
    target.Selection = editor.SelectRect;
    const TFrameDataLayer* layer = editor.CurrentLayer();
    if (!layer || !editor.Engine) return target;
    target.HasLayer = true;
    target.LayerIndex = editor.Engine->CurrentLayerIndex();
    target.Rows = layer->Rows();
    target.Cols = layer->Cols();
    return target;
}
