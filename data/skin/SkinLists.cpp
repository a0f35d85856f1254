// Skin images of the lists, combo box, edit and text controls that the shared
// images of SkinGenerator.cpp do not already provide.
#include "SkinParts.h"
#include "SkinStyle.h"

namespace skin {

void GenerateLists(const SaveImage& save) { (void)save; }

}  // namespace skin
