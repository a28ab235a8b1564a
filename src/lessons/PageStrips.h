#pragma once
#include <vector>

#include "platform/display/Clip.h"

namespace vt {

/// The clips of the book's shown page that run alongside its recordings: the
/// page's sound strips (mcSound1 to mcSound3, no1, chSnd) and heading highlight
/// mcHeadSnd, and the indicator strips (mcIndi, mcIndi1, mcIndi2, mcInd) and
/// heading highlights (mcHeadSnd, mcHeadSndIndicator) of its layout, whichever
/// child of the book holds them. What the page lacks is left out.
std::vector<rt::Clip*> pageStrips(const rt::Container& book);

/// Whether one of the page's strips is moving, heard or not.
bool pageStripMoving(const rt::Container& book);

}  // namespace vt
