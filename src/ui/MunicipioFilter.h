// The drawer's search: which municipalities a search text keeps.
#pragma once

#include "data/Municipio.h"

#include <QString>

#include <memory>

// The text is trimmed and lower-cased; a blank text keeps `municipios` itself (not a copy),
// otherwise a new list keeps, in order, those whose lower-cased name contains it. Accents must
// match.
std::shared_ptr<const MunicipioList> filterMunicipios(
    const std::shared_ptr<const MunicipioList>& municipios, const QString& text);
