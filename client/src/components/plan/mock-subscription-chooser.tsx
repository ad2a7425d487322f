import { useQueryClient } from "@tanstack/react-query";
import { everyEntryOf } from "@/contract/query-keys";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { useMockSubStore, type MockSubscriptionName } from "@/services/dev/mock-subscription-handler";

/** Development aid: picks a canned subscription summary. */
export function MockSubscriptionChooser() {
  const queryClient = useQueryClient();
  const { chosenMock, setChosenMock, possibleMocks } = useMockSubStore();
  return (
    <Select
      value={chosenMock}
      onValueChange={(value) => {
        setChosenMock(value as MockSubscriptionName);
        void queryClient.refetchQueries(everyEntryOf("getSubscriptionsReq"));
      }}
    >
      <SelectTrigger aria-label="Mock Subscription" className="w-[180px]">
        <SelectValue placeholder="Mock Subscription" />
      </SelectTrigger>
      <SelectContent>
        {possibleMocks.map((name) => (
          <SelectItem key={name} value={name}>
            {name}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}
