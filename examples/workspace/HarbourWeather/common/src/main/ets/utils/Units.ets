// Wind speeds are stored in knots and formatted here, so every screen agrees.
export function formatKnots(knots: number): string {
  return `${knots} kn`;
}
