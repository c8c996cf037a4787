#pragma once
// The paintings of the demo profile's objects.

#include <QImage>

namespace orv::data {

enum class Motif {
    Science,
    Physics,
    Mechanics,
    Newton,
    Optics,
    Electricity,
    Chemistry,
    Inorganic,
    Organic,
    Biology,
    Botany,
    Zoology,
    Genetics,
    Astronomy,
    SolarSystem,
    Moon,
    Mars,
    Stars,
    Galaxies,
    Geography,
    Mountains,
    Oceans,
    Geology,
    Minerals,
    Volcanoes,
};

// The painting at the size of the largest pictogram, bright colours on black.
QImage paintMotif(Motif motif);

} // namespace orv::data
