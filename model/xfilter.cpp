/*
 * Tests whether a live record's account or envelope lies at or below the node; a null node matches
 * nothing.
 */
#include "model/xfilter.h"

#include "model/accountlist.h"
#include "model/envelopelist.h"

bool XFilterAccountDesc::test(const XData& data)
{
    return !data.isFree() && node && node->contains(data.account);
}

bool XFilterEnvelopeDesc::test(const XData& data)
{
    return !data.isFree() && node && node->contains(data.envelope);
}
