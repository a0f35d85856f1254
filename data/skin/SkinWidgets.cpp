// Skin images of the keyboard view, function picker and status widgets that the shared
// images of SkinGenerator.cpp do not already provide.
#include "SkinParts.h"
#include "SkinStyle.h"

namespace skin {

void GenerateWidgets(const SaveImage& save) { (void)save; }

}  // namespace skin
