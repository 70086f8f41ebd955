#pragma once

#include <array>
#include <span>
#include <string_view>

// The optional list sections of a municipality's information, in the order the card shows them.
// Each takes its value from the first of its members that is present and not null.
struct InfoSeccion {
  std::string_view titulo;                    // UTF-8
  std::span<const std::string_view> miembros;  // in order of preference
};

namespace infosecciones {
inline constexpr std::string_view kSucesos[] = {"sucesos_importantes", "sucesos", "acontecimientos"};
inline constexpr std::string_view kEconomia[] = {"economia", "economía"};
inline constexpr std::string_view kEducacion[] = {"educacion",        "educación",
                                                  "educacion_y_salud", "educación_y_salud",
                                                  "educacion_salud",   "educación_salud"};
inline constexpr std::string_view kFestividades[] = {"festividades", "fiestas"};
inline constexpr std::string_view kClima[] = {"clima"};
inline constexpr std::string_view kCultura[] = {"cultura_y_turismo", "cultura_turismo", "cultura",
                                                "turismo"};
inline constexpr std::string_view kCuriosos[] = {"datos_curiosos", "curiosidades"};
}  // namespace infosecciones

inline constexpr std::array<InfoSeccion, 7> kInfoSecciones{{
    {"Sucesos importantes", infosecciones::kSucesos},
    {"Economía", infosecciones::kEconomia},
    {"Educación y salud", infosecciones::kEducacion},
    {"Festividades", infosecciones::kFestividades},
    {"Clima", infosecciones::kClima},
    {"Cultura y turismo", infosecciones::kCultura},
    {"Datos curiosos", infosecciones::kCuriosos},
}};
