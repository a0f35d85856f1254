// Skin images of the menus, tips, loading window and buttons that the shared
// images of SkinGenerator.cpp do not already provide.
#include "SkinParts.h"
#include "SkinStyle.h"

namespace skin {

void GeneratePopups(const SaveImage& save) { (void)save; }

}  // namespace skin
