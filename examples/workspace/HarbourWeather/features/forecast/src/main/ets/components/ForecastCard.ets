import { formatKnots } from 'common';

@Component
export struct ForecastCard {
  build() {
    Column() {
      Text($r('app.string.forecast_title'))
      Text(formatKnots(12))
    }
    .backgroundColor($r('app.color.card_background'))
    .padding($r('app.float.card_padding'))
  }
}
