#pragma once
// How model code that holds system keys reaches the systems: the star list implements it.
#include <functional>

#include "zb_types.h"

namespace zb {

class StarSystem;

class SystemDirectory {
public:
    virtual ~SystemDirectory() = default;
    // Null when no system of the list has the key (it was freed, or never joined).
    virtual StarSystem* SystemFor(SystemKey key) = 0;
    // Every system of the list, in list order.
    virtual void ForEachSystem(const std::function<void(StarSystem&)>& visit) = 0;
};

}  // namespace zb
