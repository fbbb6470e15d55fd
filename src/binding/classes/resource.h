// @brief The JavaScript `Resource` class: one resource root of a product.
#pragma once

#include "binding/classes/product.h"
#include "binding/frame.h"
#include "resource/resource.h"

namespace quorvel::binding {

struct ResourceRecord : resource::Resource {
  static constexpr const ClassInfo& kClass = kResourceClass;
  ParentRef<ProductRecord> product;
};

}  // namespace quorvel::binding
