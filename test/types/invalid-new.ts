// Objects come only from the module's factories.
import { Uri } from '../..';

export const uri = new Uri(); // error TS2673
