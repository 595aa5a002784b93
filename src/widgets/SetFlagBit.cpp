/*
 * Returns flags with bit ORed in for non-zero checked, masked out for zero.
 */
#include "widgets/SetFlagBit.h"

namespace widgets {

qint32 SetFlagBit(qint32 checked, qint32 flags, qint32 bit)
{
    return checked != 0 ? (flags | bit) : (flags & ~bit);
}

} // namespace widgets
