// A host program that uses every class and method of the module with the result types a
// host relies on. It is only type-checked, never run.
import {
  ElementDirectory, ElementJsonFile, ElementJsonFileReference, JsonObject, JsonValue, Module,
  ModuleBuildProfile, ProjectBuildProfile,
  Product, Project, ProjectDetector, Qualifier, QualifierType, QualifierUtils, QuorvelError,
  Resource, ResourceDirectory, ResourceQualifier, ResourceQualifiers, StatusName, Uri,
} from '../..';
import quorvel = require('../..');

// Exact type equality, so that a result declared as `any` (or wider than intended) fails.
type Equal<X, Y> = (<T>() => T extends X ? 1 : 2) extends (<T>() => T extends Y ? 1 : 2) ? true : false;
type Expect<T extends true> = T;

// Uri
const parsed: Uri = Uri.parse('file:///home/u/ws');
const file: Uri = Uri.file('/home/u/ws/a b');
const base: string = Uri.basename(file);
const parent: Uri = Uri.dirname(file);
const parts: [string, string, string, string, number, string, string, string, string, string] = [
  parsed.scheme(), parsed.username(), parsed.password(), parsed.host(), parsed.port(),
  parsed.path(), parsed.query(), parsed.fragment(), parsed.fsPath(), parsed.toString(),
];
const same: boolean = parsed.isEqual(parent);
const text: string = `${parsed}`;
type _uri = [
  Expect<Equal<ReturnType<typeof Uri.parse>, Uri>>,
  Expect<Equal<ReturnType<typeof Uri.dirname>, Uri>>,
  Expect<Equal<ReturnType<Uri['port']>, number>>,
  Expect<Equal<ReturnType<Uri['isEqual']>, boolean>>,
  Expect<Equal<Parameters<Uri['isEqual']>, [other: Uri]>>,
];

// The workspace and its projects
const detector: ProjectDetector = ProjectDetector.create('file:///home/u/ws');
const folder: Uri = detector.getWorkspaceFolder();
const projects: Project[] = Project.findAll(detector);
const maybeProject: Project | null = Project.create(detector, '/home/u/ws/app');
type _project = [
  Expect<Equal<ReturnType<typeof Project.create>, Project | null>>,
  Expect<Equal<ReturnType<typeof Project.findAll>, Project[]>>,
  Expect<Equal<ReturnType<typeof Project.reload>, undefined>>,
];
if (maybeProject === null) throw new Error('no project');
const project: Project = maybeProject;
const reloaded: undefined = Project.reload(project);
const projectParts: [ProjectDetector, Uri, Uri, string, ProjectBuildProfile] = [
  project.getProjectDetector(), project.getUri(), project.getBuildProfileUri(),
  project.getBuildProfileContent(), project.getParsedBuildProfile(),
];
const app: JsonObject = project.getParsedBuildProfile().app;
const listed: JsonValue[] = project.getParsedBuildProfile().modules;
const other: JsonValue = project.getParsedBuildProfile()['anything'];

// Modules and products
const modules: Module[] = Module.findAll(project);
const maybeModule: Module | null = Module.create(project, 'file:///home/u/ws/app/entry');
const module: Module = maybeModule ?? modules[0];
Module.reload(module);
const moduleParts: [Project, string, Uri, Uri, string, ModuleBuildProfile] = [
  module.getProject(), module.getModuleName(), module.getUri(), module.getBuildProfileUri(),
  module.getBuildProfileContent(), module.getParsedBuildProfile(),
];
const targets: JsonValue[] = module.getParsedBuildProfile().targets;
const products: Product[] = Product.findAll(module);
const product: Product = products[0];
const productParts: [Module, string, JsonValue, Uri[], Uri[]] = [
  product.getModule(), product.getName(), product.getCurrentTargetConfig(),
  product.getSourceDirectories(), product.getResourceDirectories(),
];
type _product = [
  Expect<Equal<ReturnType<Product['getCurrentTargetConfig']>, JsonValue>>,
  Expect<Equal<ReturnType<Product['getResourceDirectories']>, Uri[]>>,
];

// Resource roots and resource directories
const resources: Resource[] = Resource.findAll(product);
const maybeResource: Resource | null = Resource.create(product, '/home/u/ws/app/entry/src/main/resources');
const resource: Resource = maybeResource !== null ? maybeResource : resources[0];
const resourceParts: [Product, Uri] = [resource.getProduct(), resource.getUri()];
const directories: ResourceDirectory[] = ResourceDirectory.findAll(resource);
const maybeDirectory: ResourceDirectory | null = ResourceDirectory.create(resource, '/r/zh_CN');
const directory: ResourceDirectory = maybeDirectory ?? directories[0];
const directoryParts: [Resource, Uri] = [directory.getResource(), directory.getUri()];
const qualifiers: ResourceQualifiers = directory.getQualifiers();
if (typeof qualifiers === 'string') {
  const fixed: 'base' | 'rawfile' | 'resfile' = qualifiers;
} else {
  const first: ResourceQualifier = qualifiers[0];
  const kind: QualifierType = first.qualifier_type;
  const value: string = first.qualifier_value;
}
type _directory = [
  Expect<Equal<ReturnType<ResourceDirectory['getQualifiers']>, 'base' | 'rawfile' | 'resfile' | ResourceQualifier[]>>,
  Expect<Equal<ResourceQualifier, { qualifier_type: QualifierType; qualifier_value: string }>>,
];

// Element directories, files and references
const maybeElements: ElementDirectory | null = ElementDirectory.from(directory);
if (maybeElements !== null) {
  const elements: ElementDirectory = maybeElements;
  const elementParts: [ResourceDirectory, Uri] = [elements.getResourceDirectory(), elements.getUri()];
  const files: ElementJsonFile[] = ElementJsonFile.findAll(elements);
  const maybeFile: ElementJsonFile | null = ElementJsonFile.create(elements, '/r/base/element/string.json');
  const jsonFile: ElementJsonFile = maybeFile ?? files[0];
  const fileReloaded: undefined = ElementJsonFile.reload(jsonFile);
  const fileParts: [ElementDirectory, Uri, string, JsonValue] = [
    jsonFile.getElementDirectory(), jsonFile.getUri(), jsonFile.getContent(), jsonFile.parse(),
  ];
  const references: ElementJsonFileReference[] = ElementJsonFileReference.findAll(jsonFile);
  for (const reference of references) {
    const owner: ElementJsonFile = reference.getElementJsonFile();
    const texts: string[] = [
      reference.getElementType(), reference.getFullElementType(), reference.getNameText(),
      reference.getNameFullText(), reference.getValueText(), reference.getValueFullText(),
      reference.toEtsFormat(), reference.toJsonFormat(),
    ];
    const positions: number[] = [
      reference.getNameStart(), reference.getNameEnd(), reference.getValueStart(), reference.getValueEnd(),
    ];
  }
  type _element = [
    Expect<Equal<ReturnType<typeof ElementDirectory.from>, ElementDirectory | null>>,
    Expect<Equal<ReturnType<typeof ElementJsonFile.create>, ElementJsonFile | null>>,
    Expect<Equal<ReturnType<ElementJsonFile['parse']>, JsonValue>>,
  ];
}

// Qualifiers
const analysed: Qualifier[] = QualifierUtils.analyzeQualifier('mcc460_mnc00-zh_Hans_CN-dark');
const kinds: QualifierType[] = analysed.map((q) => q.qualifierType);
const values: string[] = analysed.map((q) => q.qualifierValue);
const predicates: boolean[] = [
  QualifierUtils.isColorMode('dark'), QualifierUtils.isDeviceType('phone'),
  QualifierUtils.isLanguageCode('zh'), QualifierUtils.isMcc(460), QualifierUtils.isMccCode('mcc460'),
  QualifierUtils.isMnc(0, 460), QualifierUtils.isMncCode('mnc00', 460),
  QualifierUtils.isOrientation('vertical'), QualifierUtils.isRegionCode('CN'),
  QualifierUtils.isScreenDensity('xxldpi'),
];
const mcc: 'MCC' = QualifierType.MCC;
const everyKind: QualifierType[] = [
  QualifierType.MCC, QualifierType.MNC, QualifierType.RegionCode, QualifierType.Orientation,
  QualifierType.ScreenDensity, QualifierType.ColorMode, QualifierType.LanguageCode, QualifierType.DeviceType,
];
type _qualifier = [
  Expect<Equal<QualifierType,
    'MCC' | 'MNC' | 'RegionCode' | 'Orientation' | 'ScreenDensity' | 'ColorMode' | 'LanguageCode' | 'DeviceType'>>,
  Expect<Equal<Qualifier, { qualifierType: QualifierType; qualifierValue: string }>>,
  Expect<Equal<Parameters<typeof QualifierUtils.isMnc>, [mnc: number, mcc: number]>>,
];

// JSON values, including unsigned integers too large for a signed 64-bit integer
const big: JsonValue = '18446744073709551615';
const tree: JsonValue = { a: [1, 'x', true, null, { b: 2.5 }] };
const config = product.getCurrentTargetConfig();
if (config !== null && typeof config === 'object' && !Array.isArray(config)) {
  const name: JsonValue = config['name'];
}

// Errors
try {
  Uri.parse(42 as unknown as string);
} catch (caught) {
  const error = caught as QuorvelError;
  const code: StatusName = error.code;
  const message: string = error.message;
  const cause: QuorvelError | undefined = error.cause;
  const causeCode: StatusName | undefined = error.cause?.code;
  const asError: Error = error;
}

// The whole module through require
const viaRequire: Uri = quorvel.Uri.file('/x');
const sameClass: typeof Uri = quorvel.Uri;
const kindViaRequire: QualifierType = quorvel.QualifierType.DeviceType;
