#pragma once
// The origin and the folder of a transaction's URL, for the URL commands.
#include <string>

#include "session/session_item.h"

namespace velmora::formats {

// "scheme://host" of the URL, without the port; the URL itself when it does
// not split; empty for no transaction.
std::string GetUrlOrigin(const session::SessionItem* transaction);

// The origin followed by the URL's path ("/" for none) with its last segment
// dropped when that segment holds a '.' (a file name); never the query. The
// origin alone when the path or query is too long to split; empty for no
// transaction.
std::string GetUrlFolder(const session::SessionItem* transaction);

}  // namespace velmora::formats
