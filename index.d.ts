// Type declarations for quorvel, the native add-on that maps OpenHarmony application workspaces.
//
// No class can be constructed with `new`: every object comes from a static factory (`create`,
// `findAll`, `from`, `parse`, `file`, `dirname`) or a getter. Objects form a tree that mirrors the
// file system (workspace, project, module, product, resource root, resource directory, element
// directory, element file, element entry); a child keeps its parent object alive, and its
// `get<Parent>` method returns that very object.
//
// Absence is never an error: factories return `null` and `findAll` leaves candidates out. Only
// wrong argument types, a wrong `this` and failures of the runtime throw, as a `QuorvelError`.

/**
 * A JSON tree as the module hands it out: a fresh value on every call, sharing nothing with
 * what the module holds. Object members come in ascending byte order of their keys, not in
 * source order. Numbers are integers or doubles; an unsigned integer above 2^63 - 1
 * (9223372036854775807) cannot be represented faithfully and arrives as a string of its
 * decimal digits instead (18446744073709551615 arrives as "18446744073709551615").
 */
export type JsonValue = null | boolean | number | string | JsonValue[] | JsonObject;

/** A JSON object: members by key, in ascending byte order of the keys. */
export interface JsonObject {
  [key: string]: JsonValue;
}

/** A project's build profile: an object with an "app" object and a "modules" array. */
export interface ProjectBuildProfile extends JsonObject {
  app: JsonObject;
  modules: JsonValue[];
}

/** A module's build profile: an object with a "targets" array, one element per product. */
export interface ModuleBuildProfile extends JsonObject {
  targets: JsonValue[];
}

/**
 * The status names used as the `code` of errors thrown by the module. "Unknown" stands for a
 * status the runtime reported that has no name.
 */
export type StatusName =
  | 'Ok'
  | 'InvalidArg'
  | 'ObjectExpected'
  | 'StringExpected'
  | 'NameExpected'
  | 'FunctionExpected'
  | 'NumberExpected'
  | 'BooleanExpected'
  | 'ArrayExpected'
  | 'GenericFailure'
  | 'PendingException'
  | 'Cancelled'
  | 'EscapeCalledTwice'
  | 'HandleScopeMismatch'
  | 'CallbackScopeMismatch'
  | 'QueueFull'
  | 'Closing'
  | 'BigintExpected'
  | 'DateExpected'
  | 'ArrayBufferExpected'
  | 'DetachableArraybufferExpected'
  | 'WouldDeadlock'
  | 'NoExternalBuffersAllowed'
  | 'Unknown';

/**
 * The shape of errors thrown by the module's methods: a plain `Error` whose `code` names the
 * status and whose optional `cause` is a further error of the same shape. (`new` on a class
 * throws an `Error` without a code; an exception raised by the runtime itself passes through
 * unchanged.)
 */
export interface QuorvelError extends Error {
  code: StatusName;
  cause?: QuorvelError;
}

/**
 * The eight kinds of resource qualifier, each property holding its own name. Kinds appear in
 * qualifier directory names in this order: MCC, MNC, language/script/region, orientation,
 * device type, colour mode, screen density.
 */
export declare const QualifierType: {
  /** Mobile country code: "mcc" followed by a number, as in mcc460. */
  readonly MCC: 'MCC';
  /** Mobile network code under the preceding MCC: "mnc" followed by a number, as in mnc00. */
  readonly MNC: 'MNC';
  /** Country or region: an upper-case ISO 3166-1 alpha-2 code such as CN. */
  readonly RegionCode: 'RegionCode';
  /** Screen orientation: vertical or horizontal. */
  readonly Orientation: 'Orientation';
  /** Screen density class: sdpi, mdpi, ldpi, xldpi, xxldpi or xxxldpi. */
  readonly ScreenDensity: 'ScreenDensity';
  /** Colour mode: dark or light. */
  readonly ColorMode: 'ColorMode';
  /** Language (or, inside an underscore group, script) such as zh or Hans. */
  readonly LanguageCode: 'LanguageCode';
  /** Device class: phone, tablet, car, tv, wearable or 2in1. */
  readonly DeviceType: 'DeviceType';
};

/** The name of one qualifier kind: "MCC" | "MNC" | "RegionCode" | ... | "DeviceType". */
export type QualifierType = (typeof QualifierType)[keyof typeof QualifierType];

/** One piece of a qualifier name as `QualifierUtils.analyzeQualifier` reports it. */
export interface Qualifier {
  /** The kind of the piece. */
  qualifierType: QualifierType;
  /** The piece exactly as it stands in the name, case kept. */
  qualifierValue: string;
}

/** One piece of a resource directory's name as `ResourceDirectory.getQualifiers` reports it. */
export interface ResourceQualifier {
  /** The kind of the piece. */
  qualifier_type: QualifierType;
  /** The piece exactly as it stands in the name, case kept. */
  qualifier_value: string;
}

/**
 * What a resource directory's name means: the fixed name itself for `base`, `rawfile` and
 * `resfile`, otherwise its qualifiers in name order.
 */
export type ResourceQualifiers = 'base' | 'rawfile' | 'resfile' | ResourceQualifier[];

/**
 * An immutable URL together with the file-system path it stands for. Every method that hands
 * out a `Uri` hands out a fresh copy; string conversion of a `Uri` gives its serialization.
 */
export declare class Uri {
  #private;
  private constructor();

  /**
   * Parses a URL. Text that is not an absolute URL (an empty string, a relative reference or a
   * bare path such as "/home/a") gives "file:///".
   */
  static parse(url: string): Uri;
  /**
   * Makes a `Uri` from a file-system path: text starting with "/" is a path (percent-encoded,
   * "." and empty pieces dropped, ".." kept), anything else is parsed as a URL, and text that is
   * neither gives "file:///".
   */
  static file(path: string): Uri;
  /**
   * The last segment of the URL's path, still percent-encoded; "" for a path ending in "/" and
   * for an opaque or empty path.
   */
  static basename(uri: Uri): string;
  /**
   * A new `file` URI for the lexical parent of `uri`'s file-system path; "file:///" for the root
   * and for a URI without a file-system path. Scheme, host, query and fragment are not kept.
   */
  static dirname(uri: Uri): Uri;

  /** The scheme, without the colon. */
  scheme(): string;
  /** The username as stored (percent-encoded), or "". */
  username(): string;
  /** The password as stored (percent-encoded), or "". */
  password(): string;
  /** The serialized host (IPv6 in square brackets), or "" when there is none or it is empty. */
  host(): string;
  /** The port, or 0 when there is none (a scheme's default port is dropped when parsing). */
  port(): number;
  /** The serialized path, percent-encoded as stored; an opaque path as it stands. */
  path(): string;
  /** The query without its "?", or "". */
  query(): string;
  /** The fragment without its "#", or "". */
  fragment(): string;
  /**
   * The file-system path, percent-decoded, with invalid UTF-8 replaced by U+FFFD; "" when the
   * URL has no path on this machine (a host other than localhost, an opaque path).
   */
  fsPath(): string;
  /**
   * Whether both stand for the same file-system path component by component (so a trailing or
   * doubled "/" does not matter), or else have identical serializations. Two URIs without a
   * file-system path are equal.
   */
  isEqual(other: Uri): boolean;
  /** The URL serialization. */
  toString(): string;
}

/** The workspace folder a host has open: the root of the object tree. */
export declare class ProjectDetector {
  #private;
  private constructor();

  /**
   * Makes the detector for a workspace folder URL (read as `Uri.parse` reads it, so a bare path
   * means "file:///"). The folder need not exist.
   */
  static create(workspaceFolder: string): ProjectDetector;

  /** A fresh copy of the workspace folder's `Uri`. */
  getWorkspaceFolder(): Uri;
}

/** An application project: a directory whose build-profile.json5 is a project profile. */
export declare class Project {
  #private;
  private constructor();

  /**
   * The project in the directory at `path` (a file-system path or URL; symbolic links are
   * followed), or `null` when it is not a directory with a valid project profile.
   */
  static create(detector: ProjectDetector, path: string): Project | null;
  /**
   * Every project below the detector's workspace folder, depth first in listing order, nested
   * ones included; symbolic links below the folder are not followed, and directories named
   * node_modules or oh_modules or starting with "." are not entered. Each call gives new objects.
   */
  static findAll(detector: ProjectDetector): Project[];
  /**
   * Reads the profile from disk again. If the file is no longer a valid project profile, the
   * project keeps its last good profile.
   */
  static reload(project: Project): undefined;

  /** The detector passed to the call that made this project (the same object). */
  getProjectDetector(): ProjectDetector;
  /** A fresh copy of the project directory's `Uri`. */
  getUri(): Uri;
  /** A fresh copy of the profile file's `Uri`. */
  getBuildProfileUri(): Uri;
  /** The profile text as last read (at creation or by `reload`), unchanged. */
  getBuildProfileContent(): string;
  /** The profile as last read, a new object on every call. */
  getParsedBuildProfile(): ProjectBuildProfile;
}

/** A module of a project: a directory whose build-profile.json5 lists build targets. */
export declare class Module {
  #private;
  private constructor();

  /**
   * The module in the directory at `path` (a file-system path or URL), or `null` when it holds
   * no valid module profile. The project need not list it.
   */
  static create(project: Project, path: string): Module | null;
  /**
   * The modules the project profile's "modules" entries name, in that order, leaving out those
   * without a valid module profile. Each call gives new objects.
   */
  static findAll(project: Project): Module[];
  /**
   * Reads the profile from disk again. If the file is no longer a valid module profile, the
   * module keeps its last good profile; the module name never changes.
   */
  static reload(module: Module): undefined;

  /** The project passed to the call that made this module (the same object). */
  getProject(): Project;
  /** The profile's top-level "name" as read when the module was made, or "" when it has none. */
  getModuleName(): string;
  /** A fresh copy of the module directory's `Uri`. */
  getUri(): Uri;
  /** A fresh copy of the profile file's `Uri`. */
  getBuildProfileUri(): Uri;
  /** The profile text as last read (at creation or by `reload`), unchanged. */
  getBuildProfileContent(): string;
  /** The profile as last read, a new object on every call. */
  getParsedBuildProfile(): ModuleBuildProfile;
}

/**
 * A build target of a module. It reads its module's profile at every call, so it follows the
 * module's `reload`.
 */
export declare class Product {
  #private;
  private constructor();

  /** One product per element of the module profile's "targets" array, in order. */
  static findAll(module: Module): Product[];

  /** The module passed to `findAll` (the same object). */
  getModule(): Module;
  /** The target's "name", or "" when it has none. */
  getName(): string;
  /**
   * A fresh copy of the first "targets" element with this product's name, or `null` when the
   * module's profile has none.
   */
  getCurrentTargetConfig(): JsonValue;
  /**
   * The configured source roots resolved against the module directory, or else its
   * src/<source set> directory; empty when the target is gone. Existence is not checked.
   */
  getSourceDirectories(): Uri[];
  /**
   * The configured resource directories resolved against the module directory, or else its
   * src/<source set>/resources directory; empty when the target is gone. Existence is not
   * checked.
   */
  getResourceDirectories(): Uri[];
}

/** A resource root of a product: a directory holding base, rawfile and qualifier directories. */
export declare class Resource {
  #private;
  private constructor();

  /**
   * The resource root at `path` (a file-system path or URL; symbolic links are followed), or
   * `null` when it does not name an existing directory.
   */
  static create(product: Product, path: string): Resource | null;
  /**
   * The product's configured resource directories that exist, in order; without a configured
   * list, its default src/<source set>/resources root whether or not it exists. Empty when the
   * module's profile no longer has this product's target.
   */
  static findAll(product: Product): Resource[];

  /** The product passed to the call that made this root (the same object). */
  getProduct(): Product;
  /** A fresh copy of the root directory's `Uri`. */
  getUri(): Uri;
}

/**
 * A directory directly inside a resource root whose name is base, rawfile, resfile or a
 * qualifier name such as zh_CN or dark.
 */
export declare class ResourceDirectory {
  #private;
  private constructor();

  /**
   * The resource directory at `path` (a file-system path or URL; symbolic links are followed),
   * or `null` when it is not an existing directory with a resource-directory name.
   */
  static create(resource: Resource, path: string): ResourceDirectory | null;
  /**
   * The resource directories inside the root, in listing order; symbolic links are not
   * followed, and an unreadable root gives an empty array.
   */
  static findAll(resource: Resource): ResourceDirectory[];

  /** The resource root passed to the call that made this directory (the same object). */
  getResource(): Resource;
  /** A fresh copy of the directory's `Uri`. */
  getUri(): Uri;
  /** The directory's fixed name, or the qualifiers its name is made of, in name order. */
  getQualifiers(): ResourceQualifiers;
}

/** The `element` subdirectory of a resource directory, which holds element JSON files. */
export declare class ElementDirectory {
  #private;
  private constructor();

  /**
   * The `element` directory inside `resourceDirectory` (a symbolic link is followed), or `null`
   * when there is no such directory.
   */
  static from(resourceDirectory: ResourceDirectory): ElementDirectory | null;

  /** The resource directory passed to `from` (the same object). */
  getResourceDirectory(): ResourceDirectory;
  /** A fresh copy of the directory's `Uri`. */
  getUri(): Uri;
}

/** An element JSON file, with its text as last read. */
export declare class ElementJsonFile {
  #private;
  private constructor();

  /**
   * The file at `path` when it is an existing regular file (symbolic links are followed) whose
   * path ends in ".json", or else `null`. It need not lie inside the element directory; an
   * unreadable or non-UTF-8 file gives an empty text.
   */
  static create(elementDirectory: ElementDirectory, path: string): ElementJsonFile | null;
  /**
   * The regular files named *.json in the element directory, in listing order; symbolic links
   * are not followed, and an unreadable directory gives an empty array.
   */
  static findAll(elementDirectory: ElementDirectory): ElementJsonFile[];
  /** Reads the file from disk again; a file that is gone or unreadable leaves an empty text. */
  static reload(file: ElementJsonFile): undefined;

  /** The element directory passed to the call that made this file (the same object). */
  getElementDirectory(): ElementDirectory;
  /** A fresh copy of the file's `Uri`. */
  getUri(): Uri;
  /** The text as last read (at creation or by `reload`). */
  getContent(): string;
  /**
   * The text read as JSON5, a new value on every call. Throws a `QuorvelError` with code
   * "GenericFailure" when the text (the empty text included) does not parse.
   */
  parse(): JsonValue;
}

/**
 * One named entry ({ "name": ..., "value": ... } inside a top-level array) of an element JSON
 * file. Positions count Unicode code points from the start of the text that `findAll` read; a
 * start is inclusive and an end exclusive, both around the quotes.
 */
export declare class ElementJsonFileReference {
  #private;
  private constructor();

  /**
   * The entries of the file's current text, in text order. Parts of a malformed text that have
   * the expected shape still give entries; an empty text gives an empty array.
   */
  static findAll(file: ElementJsonFile): ElementJsonFileReference[];

  /** The file passed to `findAll` (the same object). */
  getElementJsonFile(): ElementJsonFile;
  /** The element type, the key of the enclosing top-level member, without quotes (`string`). */
  getElementType(): string;
  /** The element type as written, quotes included (`"string"`). */
  getFullElementType(): string;
  /** The entry's name without quotes; escapes stay as written. */
  getNameText(): string;
  /** The entry's name as written, quotes included. */
  getNameFullText(): string;
  /** Code-point position of the name's opening quote. */
  getNameStart(): number;
  /** Code-point position just after the name's closing quote. */
  getNameEnd(): number;
  /** The entry's value without quotes; escapes stay as written. */
  getValueText(): string;
  /** The entry's value as written, quotes included. */
  getValueFullText(): string;
  /** Code-point position of the value's opening quote. */
  getValueStart(): number;
  /** Code-point position just after the value's closing quote. */
  getValueEnd(): number;
  /** The reference form used in code: `app.<type>.<name>`, as in app.string.app_name. */
  toEtsFormat(): string;
  /** The reference form used in JSON files: `$<type>:<name>`, as in $string:app_name. */
  toJsonFormat(): string;
}

/** Predicates over qualifier texts and the analysis of qualifier directory names. */
export declare class QualifierUtils {
  private constructor();

  /**
   * The qualifiers a directory name is made of, in name order, or an empty array when it is not
   * a qualifier name (never a partial result).
   */
  static analyzeQualifier(name: string): Qualifier[];
  /** Whether the text is dark or light, in any case. */
  static isColorMode(text: string): boolean;
  /** Whether the text is phone, tablet, car, tv, wearable or 2in1, in any case. */
  static isDeviceType(text: string): boolean;
  /** Whether the text is a known ISO 639-1 language code, in any case. */
  static isLanguageCode(text: string): boolean;
  /** Whether the number is a known mobile country code (read as an unsigned 32-bit integer). */
  static isMcc(mcc: number): boolean;
  /** Whether the text is "mcc" followed by a known mobile country code, as in mcc460. */
  static isMccCode(text: string): boolean;
  /**
   * Whether `mnc` is a network code allowed under country code `mcc` (network code first; both
   * read as unsigned 32-bit integers).
   */
  static isMnc(mnc: number, mcc: number): boolean;
  /** Whether the text is "mnc" followed by a network code allowed under `mcc`, as in mnc00. */
  static isMncCode(text: string, mcc: number): boolean;
  /** Whether the text is vertical or horizontal, in any case. */
  static isOrientation(text: string): boolean;
  /** Whether the text is a known upper-case region code such as CN (case-sensitive). */
  static isRegionCode(text: string): boolean;
  /** Whether the text is sdpi, mdpi, ldpi, xldpi, xxldpi or xxxldpi, in any case. */
  static isScreenDensity(text: string): boolean;
}
