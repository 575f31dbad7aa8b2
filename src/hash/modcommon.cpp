#include "hash/modcommon.h"

#include <stdexcept>
#include <string>

namespace modCommon {
namespace {

void checkCount(const char *operation, int n)
{
    if (n < 0 || n > 32)
        throw std::out_of_range(std::string(operation) + ": shift count " + std::to_string(n)
                                + " is outside 0..32");
}

} // namespace

std::int32_t ShiftLeft(std::int32_t x, int n)
{
    checkCount("ShiftLeft", n);
    // A uint32_t shift by 32 is undefined, and the answer is known anyway.
    if (n == 32)
        return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) << n);
}

std::int32_t ShiftRight(std::int32_t x, int n)
{
    checkCount("ShiftRight", n);
    if (n == 32)
        return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) >> n);
}

} // namespace modCommon
