// Qualifier kinds are spelled exactly as the QualifierType object has them.
import { QualifierType } from '../..';

export const kind: QualifierType = 'Locale'; // error TS2322
