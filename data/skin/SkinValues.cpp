// Skin images of the tabs, sliders, scroll bars and colour pickers that the shared
// images of SkinGenerator.cpp do not already provide.
#include "SkinParts.h"
#include "SkinStyle.h"

namespace skin {

void GenerateValues(const SaveImage& save) { (void)save; }

}  // namespace skin
