sizes : dialog {
  label = "Sizes";
  : edit_box { key = "huge"; width = 1e300; height = 1e300; }
  : edit_box { key = "low"; width = -1e300; height = -32769; }
  : image { key = "odd"; width = nan; height = inf; aspect_ratio = 1e-400; }
  ok_only;
}
