import { ForecastCard } from 'forecast';

@Entry
@Component
struct Index {
  @State hours: number = 3;

  build() {
    Column({ space: 12 }) {
      Text($r('app.string.today_title'))
        .fontSize($r('app.float.title_font_size'))
        .fontColor($r('app.color.text_primary'))
      Text($r('app.plural.rain_in_hours', this.hours, this.hours))
      ForecastCard()
    }
    .backgroundColor($r('app.color.start_window_background'))
  }
}
