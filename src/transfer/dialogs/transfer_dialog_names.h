#pragma once
// Every control carries its id constant's name as objectName.
#include <QString>

#define TRANSFER_OBJECT_NAME(id) (static_cast<void>(id), QStringLiteral(#id))
