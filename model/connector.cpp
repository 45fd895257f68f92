/*
 * Defines a connector's defaulted constructor and destructor once, outside its header.
 */
#include "model/connector.h"

#include "model/element.h"

namespace topo {

Connector::Connector() = default;
Connector::~Connector() = default;

}  // namespace topo
