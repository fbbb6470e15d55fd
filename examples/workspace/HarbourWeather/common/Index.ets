export { formatKnots } from './src/main/ets/utils/Units';
