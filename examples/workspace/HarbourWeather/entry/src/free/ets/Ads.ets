// Placement of the banner shown in the free build.
export const BANNER_SLOT: string = 'forecast-bottom';
