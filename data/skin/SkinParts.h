// The skin images of each control family are drawn in a file of their own
// (SkinPopups.cpp, SkinLists.cpp, SkinValues.cpp, SkinWidgets.cpp), so the
// families can grow apart. Each function saves its images through `save`, which
// takes the image's name under the skin folder, the image and its cell count.
#pragma once

#include <QImage>
#include <QString>

#include <functional>

namespace skin {

using SaveImage = std::function<bool(const QString& name, const QImage& image, int cells)>;

void GeneratePopups(const SaveImage& save);   // menus, tips, loading window, buttons
void GenerateLists(const SaveImage& save);    // lists, combo box, edit and text controls
void GenerateValues(const SaveImage& save);   // tabs, sliders, scroll bars, colour pickers
void GenerateWidgets(const SaveImage& save);  // keyboard view, function picker, status widgets

}  // namespace skin
