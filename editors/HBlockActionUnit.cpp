/*
 * Builds the horizontal block-action window by passing true to the shared base constructor.
 */
#include "editors/HBlockActionUnit.h"

THBlockActionFrm::THBlockActionFrm(IBlockHost* host, QWidget* parent) : TBlockActionFrm(host, true, parent) {}
