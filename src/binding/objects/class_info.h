// @brief The identity of each JavaScript class: its name, the native type path that messages
// use, and a small index for the per-thread constructor table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel::binding {

// The values run from 0 (ElementDirectory) to 10 (Uri) without gaps, so each can index a table of
// kClassCount entries directly.
enum class ClassId : std::uint8_t {
  ElementDirectory,
  ElementJsonFile,
  Module,
  Product,
  Project,
  ProjectDetector,
  ElementJsonFileReference,
  Resource,
  ResourceDirectory,
  QualifierUtils,
  Uri,
};
// One more than the last enumerator: Uri is 10, hence 11. It is written by hand, so a new ClassId
// needs it raised as well, or the new value would index past a table of this size.
inline constexpr std::size_t kClassCount = 11;

struct ClassInfo {
  ClassId id;
  const char* jsName;
  const char* typePath;
};

// Being inline, each of these constants is one object with one address in the whole program, and
// it lives as long as the program. The class registry relies on that, since its entries hold a
// pointer to the ClassInfo. Their order here differs from the enum's and has no effect, because
// `id` carries the index.
inline constexpr ClassInfo kProjectDetectorClass{ClassId::ProjectDetector, "ProjectDetector",
                                                 "quorvel::project_detector::ProjectDetector"};
inline constexpr ClassInfo kProjectClass{ClassId::Project, "Project", "quorvel::project::Project"};
inline constexpr ClassInfo kModuleClass{ClassId::Module, "Module", "quorvel::module::Module"};
inline constexpr ClassInfo kProductClass{ClassId::Product, "Product", "quorvel::product::Product"};
inline constexpr ClassInfo kResourceClass{ClassId::Resource, "Resource",
                                          "quorvel::resource::Resource"};
inline constexpr ClassInfo kResourceDirectoryClass{
    ClassId::ResourceDirectory, "ResourceDirectory",
    "quorvel::resource_directory::ResourceDirectory"};
inline constexpr ClassInfo kElementDirectoryClass{ClassId::ElementDirectory, "ElementDirectory",
                                                  "quorvel::element_directory::ElementDirectory"};
// The type path cannot be derived from the class name: this one has an extra `files` segment,
// which Project, for example, lacks.
inline constexpr ClassInfo kElementJsonFileClass{
    ClassId::ElementJsonFile, "ElementJsonFile",
    "quorvel::files::element_json_file::ElementJsonFile"};
inline constexpr ClassInfo kElementJsonFileReferenceClass{
    ClassId::ElementJsonFileReference, "ElementJsonFileReference",
    "quorvel::references::element_json_file_reference::ElementJsonFileReference"};
inline constexpr ClassInfo kQualifierUtilsClass{ClassId::QualifierUtils, "QualifierUtils",
                                                "quorvel::utils::qualifier::QualifierUtils"};
inline constexpr ClassInfo kUriClass{ClassId::Uri, "Uri", "quorvel::utils::uri::Uri"};

}  // namespace quorvel::binding
