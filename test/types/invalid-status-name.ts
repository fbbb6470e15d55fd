// Error codes are the status names; a misspelt one can never match.
import { QuorvelError } from '../..';

declare const error: QuorvelError;
export const missing = error.code === 'InvalidArgument'; // error TS2367
