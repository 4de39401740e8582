// The one way our code includes the tweening library: it uses fixed-width integer
// types without including <cstdint> itself.
#pragma once

#include <cstdint>

#include <tweeny/tweeny.h>
