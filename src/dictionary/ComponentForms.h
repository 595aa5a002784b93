#pragma once

#include <array>

// The forms radicals take inside characters, shown beside the radical chart:
// 78 forms, 6 to a row in 13 rows, each with the number of its radical.
namespace dictionary {

struct ComponentForm {
    int radical;
    char16_t form;
};

constexpr int kComponentColumns = 6;
constexpr int kComponentRows = 13;

extern const std::array<ComponentForm, 78> kComponentForms;

} // namespace dictionary
