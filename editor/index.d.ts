// Type declarations for quorvel/editor: what an editor host builds on top of quorvel's classes.
//
// The classes report positions as Unicode code points from the start of a file; the Language
// Server Protocol and every editor count UTF-16 code units per line. `LineIndex` converts
// between the two. `ResourceIndex` reads a whole workspace through the classes and answers
// where each resource is defined.

/** A position as the Language Server Protocol counts: 0-based line, UTF-16 units into it. */
export interface Position {
  line: number;
  character: number;
}

/** A span of text from `start` (inclusive) to `end` (exclusive). */
export interface Range {
  start: Position;
  end: Position;
}

/**
 * The lines of one text and where its characters outside the Basic Multilingual Plane are,
 * found in one pass when it is made; each conversion afterwards takes logarithmic time.
 * Line breaks are CRLF, LF and CR. Offsets outside the text are clamped to it.
 */
export declare class LineIndex {
  constructor(text: string);
  /** The text the index was made of. */
  readonly text: string;
  /** The number of lines (a text ending in a line break has an empty last line). */
  readonly lineCount: number;
  /** The number of code points in the text. */
  readonly codePointLength: number;
  /** The protocol position of a code-point offset (as `getNameStart()` gives). */
  positionAt(codePointOffset: number): Position;
  /** The protocol position of a UTF-16 offset (a JavaScript string index). */
  positionAtUtf16(utf16Offset: number): Position;
  /**
   * The code-point offset of a protocol position. A character past the end of its line means
   * the line's end, a line past the last the end of the text, and a character between the two
   * halves of a surrogate pair the start of that character.
   */
  offsetAt(position: Position): number;
  /** The UTF-16 offset of a protocol position, clamped as `offsetAt` clamps. */
  utf16OffsetAt(position: Position): number;
  /** The UTF-16 offset of a code-point offset. */
  utf16Offset(codePointOffset: number): number;
  /** The code-point offset of a UTF-16 offset. */
  codePointOffset(utf16Offset: number): number;
  /** The protocol range of the code-point span [start, end). */
  rangeOf(start: number, end: number): Range;
}

/** One qualifier of a resource directory name, as in { type: 'LanguageCode', value: 'zh' }. */
export interface EntryQualifier {
  type: string;
  value: string;
}

/** One definition of a resource. */
export interface ResourceEntry {
  /** The element type or file kind: string, color, plural, media, profile, ... */
  type: string;
  /** The name without quotes; escapes stay as written. */
  name: string;
  /** `app.<type>.<name>` */
  ets: string;
  /** `$<type>:<name>` */
  json: string;
  /**
   * 'string' for an element entry whose value is a string (read by ElementJsonFileReference),
   * 'other' for one whose value is an array, number or boolean, 'file' for a file in a media
   * or profile directory.
   */
  kind: 'string' | 'other' | 'file';
  /**
   * A string value without its quotes, as written; the text of any other value; a file's name.
   */
  value: string;
  /** The file that defines it, as a file-system path and as a file: URL. */
  path: string;
  uri: string;
  /** The resource directory's name (base, zh_CN, ...). */
  directory: string;
  /** The directory's fixed name, or its qualifiers in name order. */
  qualifiers: 'base' | 'resfile' | EntryQualifier[];
  /** 'app' for the application scope (a project's AppScope/resources), else 'module'. */
  scope: 'module' | 'app';
  /** The project folder. */
  project: string;
  /** The module's name (its own, else the one its project lists), or null in the application scope. */
  module: string | null;
  /** The products whose resource roots hold the file; empty in the application scope. */
  products: string[];
  /** Code-point offsets of the quoted name and value; null for files. */
  nameStart: number | null;
  nameEnd: number | null;
  valueStart: number | null;
  valueEnd: number | null;
  /** Protocol ranges of the quoted name and value; null for files. */
  nameRange: Range | null;
  valueRange: Range | null;
}

/** An element file the index holds. */
export interface ElementFileRecord {
  uri: string;
  path: string;
  entries: ResourceEntry[];
}

/** A raw file that `$rawfile('<relative path>')` names. */
export interface RawFile {
  uri: string;
  path: string;
  /** The rawfile directory it lies in. */
  directory: string;
  module: string | null;
}

export interface ResourceIndexOptions {
  /** The loaded add-on to read with; quorvel's own by default. */
  addon?: unknown;
}

/**
 * Every resource of a workspace by type and name: the entries of every element file (each file
 * once, however many products share its resource root), the files of media and profile
 * directories, the raw files, and each project's application scope.
 */
export declare class ResourceIndex {
  /**
   * `workspace` is a folder path (made absolute) or a file: URL. Nothing is read until `scan`
   * or `scanSteps`.
   */
  constructor(workspace: string, options?: ResourceIndexOptions);
  /** The workspace as the URL given to `ProjectDetector.create`. */
  readonly workspaceUrl: string;
  /** Whether a scan ran to its end. */
  readonly complete: boolean;
  /** The number of entries held. */
  readonly entryCount: number;
  /** Reads the whole workspace at once. */
  scan(): this;
  /**
   * Reads the workspace one small step per iteration (the projects, a module, one element
   * file, ...), so that a host can let its event loop turn between steps. Entries read so far
   * can be asked for while it runs.
   */
  scanSteps(): Generator<void, void, void>;
  /**
   * Every definition of app.<type>.<name>: base first, then qualifier directories by name.
   * With `project` (a project folder as `projectOf` gives it), only those inside it.
   */
  entries(type: string, name: string, options?: { project?: string }): ResourceEntry[];
  /** The names of a type, sorted; with `project`, those defined inside that project. */
  names(type: string, options?: { project?: string }): string[];
  /** The innermost project folder (a path) that holds a file path or URL, or null. */
  projectOf(uriOrPath: string): string | null;
  /** The project folders found by the last scan, as paths. */
  readonly projects: readonly string[];
  /** The types that have a name, sorted. */
  types(): string[];
  /** The URLs of the files that define app.<type>.<name>, each once. */
  files(type: string, name: string): string[];
  /** Every entry. */
  allEntries(): Generator<ResourceEntry, void, void>;
  /** The element file at a path or URL, if the index holds it. */
  elementFile(uriOrPath: string): ElementFileRecord | null;
  /** The raw files a `$rawfile('<relative>')` names ('/'-separated). */
  rawfiles(relative: string): RawFile[];
  /** Every raw file's relative path, each once, sorted. */
  rawfileNames(): string[];
  /**
   * Takes in the change of one file: an element file is read again with
   * `ElementJsonFile.reload`, a new one in a known element directory added, one that is gone
   * dropped, a media, profile or rawfile directory listed again. Nothing else is read.
   * 'unknown' means the index cannot place the file (a build profile, a new resource
   * directory): scan again.
   */
  refresh(uriOrPath: string): 'changed' | 'added' | 'removed' | 'unknown';
}

/** A resource reference in a source text; offsets are UTF-16 offsets. */
export interface SourceReference {
  kind: 'resource' | 'rawfile';
  /** The resource type, or 'rawfile'. */
  type: string;
  /** The name, or the raw file's relative path. */
  name: string;
  /** Where `app.<type>.<name>`, `$<type>:<name>` or the raw file's path stands. */
  start: number;
  end: number;
  /** `$r('…')`, a bare `app.<type>.<name>`, `$rawfile('…')` or a JSON string. */
  form: 'call' | 'ets' | 'rawfile' | 'json';
}

/** The resource types a bare `app.<type>.<name>` in code is recognised with. */
export declare const RESOURCE_TYPES: readonly string[];

/** 'code' for .ets and .ts, 'json' for .json and .json5, else null. */
export declare function languageOf(uriOrPath: string): 'code' | 'json' | null;

/**
 * The references in a text: `$r('app.<type>.<name>')`, `$rawfile('…')` and
 * `app.<type>.<name>` in code (not in comments), strings that are a whole `$<type>:<name>` in
 * JSON.
 */
export declare function findReferences(text: string, language: 'code' | 'json'): SourceReference[];

/** What is being typed at a UTF-16 offset, for completion. */
export type CompletionContext =
  | { kind: 'type'; form: 'call' | 'json'; partial: string; start: number }
  | { kind: 'name'; form: 'call' | 'json'; type: string; partial: string; start: number }
  | { kind: 'rawfile'; partial: string; start: number };

/** The completion context at `offset`, or null outside `$r('…`, `$rawfile('…` and `"$…`. */
export declare function completionContext(text: string, offset: number, language: 'code' | 'json' | null): CompletionContext | null;

/**
 * A path (made absolute) as a file: URL; a URL as it is. On Windows a path may also be in the
 * classes' form, `/C:/w/x` (what `Uri#fsPath` gives).
 */
export declare function toFileUrl(pathOrUrl: string): string;
