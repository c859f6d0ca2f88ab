#pragma once
// The string ids of the texts the program's own code shows, each named once. The ids are the
// form's own ("IDS_23"); the string table gives their text in each language. The numbers have
// gaps (22, 25) where the form has no text.

namespace ids {

// The status bar's first panel: what the display answered.
inline constexpr char ParametersSaved[] = "IDS_0";
inline constexpr char ParametersRead[] = "IDS_1";
inline constexpr char BaudRateSaved[] = "IDS_2";
inline constexpr char BaudRateRead[] = "IDS_3";
inline constexpr char ContrastSaved[] = "IDS_4";
inline constexpr char ContrastRead[] = "IDS_5";

// The service box: its headings and the labels its values follow.
inline constexpr char ModbusStatHeading[] = "IDS_6";
inline constexpr char CounterBC[] = "IDS_7";
inline constexpr char CounterFRA[] = "IDS_8";
inline constexpr char CounterFRC[] = "IDS_9";
inline constexpr char CounterTC[] = "IDS_10";
inline constexpr char CounterFE[] = "IDS_11";
inline constexpr char CounterORE[] = "IDS_12";
inline constexpr char CounterNE[] = "IDS_13";
inline constexpr char CounterPE[] = "IDS_14";
inline constexpr char CounterID[] = "IDS_15";
inline constexpr char TemperatureHeading[] = "IDS_16";
inline constexpr char TemperatureT[] = "IDS_17";
inline constexpr char TemperatureTMI[] = "IDS_18";
inline constexpr char TemperatureTMX[] = "IDS_19";
inline constexpr char DiagnosticsEnd[] = "IDS_20";

// The caption's suffix in service mode.
inline constexpr char ServiceVersion[] = "IDS_21";

// The status bar's second panel: the connection, and its tooltip for a display found without
// read/write access (%1 is the device node).
inline constexpr char Connected[] = "IDS_23";
inline constexpr char Disconnected[] = "IDS_24";
inline constexpr char NoAccess[] = "IDS_27";

// The status bar's first panel as each device is listed.
inline constexpr char DeviceListRefresh[] = "IDS_26";

} // namespace ids
