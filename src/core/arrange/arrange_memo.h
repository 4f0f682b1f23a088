#pragma once

#include <memory>

#include "arrange/hand_memo.h"

namespace plivora {

// What an arrangement leaves for arranging the next version of its project:
// what each hand's passes read and wrote, and their fingering search.
struct ArrangeMemo {
    std::shared_ptr<const HandMemo> right;
    std::shared_ptr<const HandMemo> left;
};

}  // namespace plivora
