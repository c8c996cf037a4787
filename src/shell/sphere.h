#pragma once
// A node of the in-memory sphere tree built around the centre object.

#include <QImage>
#include <QString>
#include <array>
#include <memory>

namespace orv {

struct PSphere {
    bool Marked = false; // the object is the marked object
    QString Name;        // ObjectName
    QString Folder;      // full path of the object folder
    // Sphere drawn in screen direction 0..5 from this one; owned, null where none.
    std::array<std::unique_ptr<PSphere>, 6> Neighbours;
    QImage Pictogram; // for this sphere's level; null when there is none
};

} // namespace orv
