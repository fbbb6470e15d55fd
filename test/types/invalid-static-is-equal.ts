// isEqual is an instance method; there is no static form.
import { Uri } from '../..';

export const same = Uri.isEqual(Uri.file('/a'), Uri.file('/b')); // error TS2339
