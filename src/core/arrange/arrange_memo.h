#pragma once

#include <memory>

#include "arrange/search_memo.h"

namespace plivora {

// What an arrangement leaves for arranging the next version of its project:
// each hand's fingering search.
struct ArrangeMemo {
    std::shared_ptr<const SearchMemo> right;
    std::shared_ptr<const SearchMemo> left;
};

}  // namespace plivora
