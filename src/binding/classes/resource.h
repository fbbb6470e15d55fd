// @brief The JavaScript `Resource` class: one resource root of a product.
#pragma once

#include "binding/call/call_frame.h"
#include "binding/classes/product.h"
#include "binding/objects/wrapping.h"
#include "resource/resource.h"

namespace quorvel::binding {

struct ResourceRecord : resource::Resource {
  static constexpr const ClassInfo& kClass = kResourceClass;
  ParentRef<ProductRecord> product;
};

}  // namespace quorvel::binding
