#pragma once
// The small symbols on the menu buttons, drawn with the painter into a square box.

#include <QColor>
#include <QRectF>

class QPainter;

namespace orv::data {

enum class Glyph {
    None,
    Back,
    Edit,
    Gear,
    Person,
    Star,
    Open,
    Branches,
    Document1,
    Document2,
    Folder,
    Play,
    Catalogue,
    Terms,
    Name,
    Documents,
    Program,
    Palette,
    Tests,
    Swap,
    SwapBranches,
    ToMark,
    Trash,
    Plus,
    MoveHere,
    AttachProfile,
    Progress,
    Search,
};

// Draws glyph g centred in box (a square gives the intended proportions) in colour ink.
void paintGlyph(QPainter& p, Glyph g, const QRectF& box, const QColor& ink);

} // namespace orv::data
