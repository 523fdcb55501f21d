/*
 * Builds a block action dialog whose base takes true as its second argument.
 */
#include "studio/app/HBlockActionUnit.h"

THBlockActionFrm::THBlockActionFrm(IBlockHost* host, QWidget* parent) : TBlockActionFrm(host, true, parent) {}
