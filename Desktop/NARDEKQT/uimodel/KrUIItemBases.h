#pragma once
// The item and collection bases of the customization model, for the item
// kinds that other folders build on them (the UI manager's ribbon
// definitions): the item base with UID, group and flags, the definition
// reference, the owning collection, and the helpers of their readers.
#include "KrUICollectionImpl.h"
#include "KrUIItemImpl.h"
#include <QMetaObject>
#include <functional>

class QObject;

// Calls `onName` with the new name each time the definition's name is set,
// while `context` lives; an invalid connection for null or a definition of
// another kind.
QMetaObject::Connection KrUIConnectDefinitionName(CKrUIItemDefinition* definition, QObject* context,
                                                  std::function<void(const QString&)> onName);
