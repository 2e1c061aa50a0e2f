#pragma once

#include <QString>

// The server-name rules of the database administration windows.
namespace NomiServer {

// Upper case, with "\QUINTARIS" appended when the name holds no backslash; an empty name is
// the local server "(local)\QUINTARIS".
QString normalizza(const QString& nome);

} // namespace NomiServer
